#pragma once

#include <QByteArray>
#include <stdexcept>

// The scramble of the database password in connection.ini: single DES in ECB mode, the key text
// padded with NUL bytes to 8 bytes. Texts are 8-bit byte strings.
namespace Cipher
{

// A cipher failure; what() is the text the user sees ("Error: not a Hex String").
class Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace Cipher

// Clear text → cipher bytes (NUL-filled to whole blocks). Throws Cipher::Error when the text ends in NUL.
QByteArray CipherEncodeBytes(const QByteArray &clear, const QByteArray &key);
// Clear text → lowercase hex, 16 digits per block.
QByteArray CipherEncodeHex(const QByteArray &clear, const QByteArray &key);
// Value of a string of hex digits, most significant first. Throws Cipher::Error on any other character.
unsigned HexPairValue(const QByteArray &digits);
// Hex text → clear text; an odd last digit is ignored.
QByteArray CipherDecodeHex(const QByteArray &hex, const QByteArray &key);
// Cipher bytes → clear text; a partial last block is ignored, trailing NULs are removed.
QByteArray CipherDecodeBytes(const QByteArray &bytes, const QByteArray &key);
