/*
 * Encrypts and decrypts with single DES on 8-byte blocks in ECB mode, with helpers for converting
 * to and from hex. Encoding pads the clear text with NUL bytes to a multiple of 8, and decoding
 * strips every trailing NUL. For that reason a clear text ending in NUL is refused up front: it
 * could not be told apart from the padding. subkeys derives the sixteen round keys once per call,
 * cryptBlock runs the Feistel rounds on one block, and cryptBlocks walks the data block by block
 * in big-endian byte order. Decryption takes the same path with the round keys used in reverse
 * order.
 */
#include "data/Cipher.h"

#include <array>
#include <cstdint>

namespace
{

// FIPS 46-3 tables; positions count from 1 at the most significant bit.
// clang-format off
const uint8_t IP[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                        62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                        57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                        61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};

const uint8_t FP[64] = {40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
                        38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
                        36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
                        34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};

const uint8_t E[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                       12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                       22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};

const uint8_t P[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                       2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

const uint8_t PC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                         35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                         46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

const uint8_t PC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                         26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                         51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

const uint8_t SHIFTS[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

const uint8_t S[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,  0, 15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5,  3,  8,  4,  1,  14, 8,  13, 6, 2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2,  4,  9,  1,  7,  5,  11, 3,  14, 10, 0, 6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7,  2,  13, 12, 0, 5,  10, 3,  13, 4,  7,  15, 2,
     8,  14, 12, 0,  1,  10, 6,  9,  11, 5,  0,  14, 7,  11, 10, 4, 13, 1,  5,  8,  12, 6,
     9,  3,  2,  15, 13, 8,  10, 1,  3,  15, 4,  2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6,  3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,  13, 7,  0,  9,  3,  4,
     6,  10, 2,  8,  5,  14, 12, 11, 15, 1,  13, 6,  4,  9,  8,  15, 3,  0,  11, 1,  2,  12,
     5,  10, 14, 7,  1,  10, 13, 0,  6,  9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3,  0,  6,  9,  10, 1,  2,  8,  5,  11, 12, 4,  15, 13, 8,  11, 5,  6,  15,
     0,  3,  4,  7,  2,  12, 1,  10, 14, 9,  10, 6,  9,  0,  12, 11, 7,  13, 15, 1,  3,  14,
     5,  2,  8,  4,  3,  15, 0,  6,  10, 1,  13, 8,  9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0,  14, 9,  14, 11, 2,  12, 4, 7,
     13, 1,  5,  0,  15, 10, 3,  9,  8,  6,  4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0,  14, 11, 8,  12, 7,  1,  14, 2,  13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11, 10, 15, 4,  2,  7,  12,
     9,  5,  6,  1,  13, 14, 0,  11, 3,  8,  9,  14, 15, 5,  2,  8,  12, 3,  7,  0,  4,  10,
     1,  13, 11, 6,  4,  3,  2,  12, 9,  5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0,  8,  13, 3,  12, 9,  7,  5,  10, 6,  1,  13, 0,  11, 7,  4,  9,
     1,  10, 14, 3,  5,  12, 2,  15, 8,  6,  1,  4,  11, 13, 12, 3,  7,  14, 10, 15, 6,  8,
     0,  5,  9,  2,  6,  11, 13, 8,  1,  4,  10, 7,  9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2,  8,  4,  6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,  1,  15, 13, 8,  10, 3,
     7,  4,  12, 5,  6,  11, 0,  14, 9,  2,  7,  11, 4,  1,  9,  12, 14, 2,  0,  6,  10, 13,
     15, 3,  5,  8,  2,  1,  14, 7,  4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11}};
// clang-format on

// Picks bits of an inWidth-bit value by a table of 1-based positions.
uint64_t permute(uint64_t in, int inWidth, const uint8_t *table, int outWidth)
{
    uint64_t out = 0;
    // Output bits are appended from the most significant end. table[i] counts from the top of the
    // inWidth-bit input, so position p reads bit inWidth - p. Example: with inWidth 64, position 1
    // reads bit 63 and position 64 reads bit 0.
    for (int i = 0; i < outWidth; ++i)
        out = (out << 1) | ((in >> (inWidth - table[i])) & 1u);
    return out;
}

using Subkeys = std::array<uint64_t, 16>;

Subkeys subkeys(const QByteArray &keyText)
{
    // Only the first 8 key bytes count, and a shorter key is filled with NULs. So "abc" and "abc"
    // followed by NULs give the same subkeys.
    QByteArray key = keyText.left(8);
    key.append(8 - key.size(), '\0');
    // Packed big-endian: key byte 0 becomes bits 63 to 56.
    uint64_t k = 0;
    for (int i = 0; i < 8; ++i)
        k = (k << 8) | uint8_t(key.at(i));
    // PC1 keeps 56 of the 64 bits. The upper 28 become C and the lower 28 become D.
    const uint64_t cd = permute(k, 64, PC1, 56);
    uint32_t c = uint32_t(cd >> 28) & 0x0FFFFFFFu;
    uint32_t d = uint32_t(cd) & 0x0FFFFFFFu;
    Subkeys out{};
    for (int round = 0; round < 16; ++round) {
        // C and D are 28-bit values rotated left. Bit 27 comes back in at bit 0, and the mask
        // drops the copy shifted past bit 27. The SHIFTS entries add up to 28, so after round 16
        // both halves are back where they started.
        for (int s = 0; s < SHIFTS[round]; ++s) {
            c = ((c << 1) | (c >> 27)) & 0x0FFFFFFFu;
            d = ((d << 1) | (d >> 27)) & 0x0FFFFFFFu;
        }
        // Each round key is 48 bits taken from C followed by D, as one 56-bit value.
        out[round] = permute((uint64_t(c) << 28) | d, 56, PC2, 48);
    }
    return out;
}

uint32_t feistel(uint32_t r, uint64_t subkey)
{
    // The 32-bit half is expanded to 48 bits so it can be combined with the 48-bit round key.
    const uint64_t x = permute(r, 32, E, 48) ^ subkey;
    uint32_t s = 0;
    for (int box = 0; box < 8; ++box) {
        // The 48 bits are cut into eight 6-bit groups from the top: box 0 takes bits 47 to 42, and
        // box 7 takes bits 5 to 0.
        const unsigned six = unsigned(x >> (42 - 6 * box)) & 0x3Fu;
        // The row comes from the outer two bits and the column from the middle four. Example: six
        // = 37 (binary 100101) gives row 3 and column 2, so index 3*16+2 = 50.
        const unsigned row = ((six >> 4) & 2u) | (six & 1u);
        const unsigned col = (six >> 1) & 0xFu;
        // Each box adds 4 bits, with box 0 ending up highest in the 32-bit result.
        s = (s << 4) | S[box][row * 16 + col];
    }
    return uint32_t(permute(s, 32, P, 32));
}

uint64_t cryptBlock(uint64_t block, const Subkeys &keys, bool decrypt)
{
    const uint64_t ip = permute(block, 64, IP, 64);
    uint32_t l = uint32_t(ip >> 32);
    uint32_t r = uint32_t(ip);
    for (int round = 0; round < 16; ++round) {
        // Decryption runs the same rounds with the round keys taken from 15 down to 0.
        const uint32_t next = l ^ feistel(r, keys[decrypt ? 15 - round : round]);
        l = r;
        r = next;
    }
    // The halves are joined as R then L, which undoes the swap of the last round before the final
    // permutation.
    return permute((uint64_t(r) << 32) | l, 64, FP, 64);
}

QByteArray cryptBlocks(const QByteArray &data, const QByteArray &key, bool decrypt)
{
    const Subkeys keys = subkeys(key);
    QByteArray out;
    // A trailing partial block is dropped: 13 bytes give 8.
    const int whole = int(data.size()) / 8 * 8;
    out.reserve(whole);
    for (int at = 0; at < whole; at += 8) {
        uint64_t block = 0;
        for (int i = 0; i < 8; ++i)
            block = (block << 8) | uint8_t(data.at(at + i));
        const uint64_t result = cryptBlock(block, keys, decrypt);
        // The result is written most significant byte first, mirroring how the block was read.
        for (int i = 7; i >= 0; --i)
            out.append(char(uint8_t(result >> (8 * i))));
    }
    return out;
}

} // namespace

QByteArray CipherEncodeBytes(const QByteArray &clear, const QByteArray &key)
{
    // Decoding strips trailing NULs, so a trailing NUL here could not survive a round trip. Empty
    // input passes and encodes to an empty result.
    if (!clear.isEmpty() && clear.endsWith('\0'))
        throw Cipher::Error("Error: the last char is NULL char.");
    QByteArray filled = clear;
    // Example: 10 bytes get 6 NULs to make 16. A length of 16 is left as it is.
    if (filled.size() % 8 != 0)
        filled.append(8 - filled.size() % 8, '\0');
    return cryptBlocks(filled, key, false);
}

QByteArray CipherEncodeHex(const QByteArray &clear, const QByteArray &key)
{
    // Two lowercase hex digits per byte, 16 per block.
    return CipherEncodeBytes(clear, key).toHex();
}

unsigned HexPairValue(const QByteArray &digits)
{
    unsigned value = 0;
    for (const char ch : digits) {
        unsigned d;
        if (ch >= '0' && ch <= '9')
            d = unsigned(ch - '0');
        else if (ch >= 'A' && ch <= 'F')
            d = unsigned(ch - 'A' + 10);
        else if (ch >= 'a' && ch <= 'f')
            d = unsigned(ch - 'a' + 10);
        else
            throw Cipher::Error("Error: not a Hex String");
        // Example: "3F" gives 3, then 3*16+15 = 63.
        value = value * 16 + d;
    }
    return value;
}

QByteArray CipherDecodeHex(const QByteArray &hex, const QByteArray &key)
{
    QByteArray bytes;
    // An odd last digit is dropped: 17 digits give 8 pairs, and each pair becomes one byte.
    const int pairs = int(hex.size()) / 2;
    bytes.reserve(pairs);
    for (int i = 0; i < pairs; ++i)
        bytes.append(char(HexPairValue(hex.mid(2 * i, 2))));
    return CipherDecodeBytes(bytes, key);
}

QByteArray CipherDecodeBytes(const QByteArray &bytes, const QByteArray &key)
{
    QByteArray clear = cryptBlocks(bytes, key, true);
    // Removes every trailing NUL, both the padding and any NULs produced by a wrong key.
    while (clear.endsWith('\0'))
        clear.chop(1);
    return clear;
}
