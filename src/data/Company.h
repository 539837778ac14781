#pragma once

#include <QString>

// The ten company fields printed on report headers.
struct TCompanyInfo {
    QString CompName, CompAddr, CompZip, CompCity, CompState, CompCountry, CompPhone, CompFax, CompWeb,
        CompEmail;
};

// The company record of the open database, loaded when the data module takes the connection over.
extern TCompanyInfo CompanyInfo;
