/*
 * Defines the single global company record that the header declares.
 */
#include "data/Company.h"

TCompanyInfo CompanyInfo;
