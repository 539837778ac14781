/*
 * Tests the DES cipher helpers: hex and byte encoding and decoding, keys padded or cut to eight
 * bytes, clear text filled with NULs to whole eight-byte blocks, and the Cipher::Error texts
 * raised for non-hex input or clear text ending in NUL. Known-answer rows fix single-block and
 * multi-block output. Round-trip rows show that encoding writes lowercase hex and decoding accepts
 * either case.
 */
#include "data/Cipher.h"

#include <QtTest>

class TestCipher : public QObject
{
    Q_OBJECT
private slots:
    void desKnownAnswers_data();
    void desKnownAnswers();
    void roundTripKeepsTextWithoutTrailingNul_data();
    void roundTripKeepsTextWithoutTrailingNul();
    void hexLengthFollowsFilledBlocks_data();
    void hexLengthFollowsFilledBlocks();
    void shortKeyIsPaddedWithNul();
    void decodeIgnoresOddDigitAndPartialBlock();
    void badInputFailsWithItsText_data();
    void badInputFailsWithItsText();
    void trailingNulsDoNotSurvive();
};

// Published single-DES vectors: the worked example, the NBS validation set and the classic
// "Now is the time for all " ECB example.
void TestCipher::desKnownAnswers_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("cipher");
    QTest::newRow("worked example") << QByteArray("133457799BBCDFF1") << QByteArray("0123456789ABCDEF")
                                    << QByteArray("85E813540F0AB405");
    QTest::newRow("NBS weak plaintext")
        << QByteArray("0E329232EA6D0D73") << QByteArray("8787878787878787") << QByteArray("0000000000000000");
    QTest::newRow("NBS variable plaintext 1")
        << QByteArray("0101010101010101") << QByteArray("8000000000000000") << QByteArray("95F8A5E5DD31D900");
    QTest::newRow("NBS variable plaintext 64")
        << QByteArray("0101010101010101") << QByteArray("0000000000000001") << QByteArray("166B40B44ABA4BD6");
    QTest::newRow("NBS variable key 1")
        << QByteArray("8001010101010101") << QByteArray("0000000000000000") << QByteArray("95A8D72813DAA94D");
    QTest::newRow("NBS permutation") << QByteArray("1046913489980131") << QByteArray("0000000000000000")
                                     << QByteArray("88D55E54F54C97B4");
    // The clear text is given as ASCII and converted with toHex, so every column holds hex; its 24
    // bytes make three blocks and 48 digits.
    QTest::newRow("Now is the time") << QByteArray("0123456789ABCDEF")
                                     << QByteArray("Now is the time for all ").toHex()
                                     << QByteArray("3FA40E8A984D48156A271787AB8883F9893D51EC4B563B53");
}

void TestCipher::desKnownAnswers()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, cipher);
    // Key and clear text become bytes; the expected cipher stays hex because CipherDecodeHex reads
    // hex.
    const QByteArray k = QByteArray::fromHex(key);
    const QByteArray p = QByteArray::fromHex(plain);
    // Encoding writes lowercase; a clear text ending in NUL cannot be encoded, but its block can
    // still be deciphered, and decoding removes the NULs at the end, so the comparison stays exact.
    if (!p.endsWith('\0'))
        QCOMPARE(CipherEncodeHex(p, k), cipher.toLower());
    QByteArray expected = p;
    // For "NBS variable key 1" the clear block is eight NUL bytes, so encoding is skipped and
    // decoding is expected to yield an empty array.
    while (expected.endsWith('\0'))
        expected.chop(1);
    QCOMPARE(CipherDecodeHex(cipher, k), expected);
}

void TestCipher::roundTripKeepsTextWithoutTrailingNul_data()
{
    QTest::addColumn<QByteArray>("clear");
    QTest::addColumn<QByteArray>("key");
    QTest::newRow("empty") << QByteArray() << QByteArray("48260");
    QTest::newRow("one byte") << QByteArray("x") << QByteArray("48260");
    QTest::newRow("block") << QByteArray("12345678") << QByteArray("48260");
    QTest::newRow("spaces and quotes") << QByteArray("it's a pass word ") << QByteArray("48260");
    // The explicit length keeps the inner NUL; the text ends in 'x', so it can still be encoded.
    // The key is a single byte.
    QTest::newRow("8-bit bytes") << QByteArray("\xe5\xaf\x86\xe7\xa0\x81\x00x", 8) << QByteArray("k");
    QTest::newRow("long key") << QByteArray("secret") << QByteArray("a key longer than eight");
    // An empty key is padded like any short key, to eight NUL bytes.
    QTest::newRow("empty key") << QByteArray("secret") << QByteArray();
}

void TestCipher::roundTripKeepsTextWithoutTrailingNul()
{
    QFETCH(QByteArray, clear);
    QFETCH(QByteArray, key);
    const QByteArray hex = CipherEncodeHex(clear, key);
    // Only lowercase hex digits are allowed; the empty row yields an empty string, which also
    // matches.
    QVERIFY(QRegularExpression("^[0-9a-f]*$").match(QString::fromLatin1(hex)).hasMatch());
    QCOMPARE(CipherDecodeHex(hex, key), clear);
    // Decoding must accept uppercase digits too.
    QCOMPARE(CipherDecodeHex(hex.toUpper(), key), clear);
}

void TestCipher::hexLengthFollowsFilledBlocks_data()
{
    QTest::addColumn<int>("clearLength");
    QTest::addColumn<int>("hexLength");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("1") << 1 << 16;
    QTest::newRow("7") << 7 << 16;
    QTest::newRow("8") << 8 << 16;
    // Hex length is 16 digits per started eight-byte block: 9 bytes need two blocks, so 32 digits;
    // 0 bytes give 0 digits.
    QTest::newRow("9") << 9 << 32;
    QTest::newRow("16") << 16 << 32;
    QTest::newRow("17") << 17 << 48;
}

void TestCipher::hexLengthFollowsFilledBlocks()
{
    QFETCH(int, clearLength);
    QFETCH(int, hexLength);
    QCOMPARE(CipherEncodeHex(QByteArray(clearLength, 'a'), "48260").size(), hexLength);
}

void TestCipher::shortKeyIsPaddedWithNul()
{
    // The explicit length is needed because the literal's NULs would otherwise end the array at
    // five bytes.
    const QByteArray padded("48260\0\0\0", 8);
    QCOMPARE(CipherEncodeHex("password", "48260"), CipherEncodeHex("password", padded));
    // Only the first eight bytes count.
    QCOMPARE(CipherEncodeHex("password", "12345678"), CipherEncodeHex("password", "12345678ignored"));
    // '0' and '2' differ in a bit other than the lowest, so these keys differ, unlike "48260" and
    // "48261" below.
    QVERIFY(CipherEncodeHex("password", "48260") != CipherEncodeHex("password", "48262"));
    // Parity bits (the lowest of each key byte) are ignored: "0" and "1" make the same key byte.
    QCOMPARE(CipherEncodeHex("password", "48260"), CipherEncodeHex("password", "48261"));
}

void TestCipher::decodeIgnoresOddDigitAndPartialBlock()
{
    // Four clear bytes fill one block, so hex holds 16 digits.
    const QByteArray hex = CipherEncodeHex("karv", "48260");
    // A ninth digit (any character, even a non-hex one) is ignored.
    QCOMPARE(CipherDecodeHex(hex + "7", "48260"), QByteArray("karv"));
    QCOMPARE(CipherDecodeHex(hex + "z", "48260"), QByteArray("karv"));
    // A final group of fewer than eight bytes is ignored.
    QCOMPARE(CipherDecodeHex(hex + "abcd", "48260"), QByteArray("karv"));
    // Six digits are three bytes, less than a block, so the result is empty and no error is
    // raised.
    QCOMPARE(CipherDecodeHex("abcdef", "48260"), QByteArray());
    // The byte form also drops the three trailing bytes that do not fill a block.
    QCOMPARE(CipherDecodeBytes(QByteArray::fromHex(hex) + "xyz", "48260"), QByteArray("karv"));
    // Reads two hex digits in either case as one unsigned value.
    QCOMPARE(HexPairValue("fF"), 255u);
    QCOMPARE(HexPairValue("0a"), 10u);
}

void TestCipher::badInputFailsWithItsText_data()
{
    QTest::addColumn<QByteArray>("hex");
    QTest::newRow("letter g") << QByteArray("0g");
    // The space sits in the first pair, so the whole text is refused before any block is
    // deciphered.
    QTest::newRow("space") << QByteArray("a 12345678901234");
    QTest::newRow("sign") << QByteArray("-1");
    // The error must also come from a pair after a valid full block.
    QTest::newRow("in a later pair") << (CipherEncodeHex("karv", "48260") + "0x");
}

void TestCipher::badInputFailsWithItsText()
{
    QFETCH(QByteArray, hex);
    // Decoding must throw; reaching QFAIL means it returned normally.
    try {
        CipherDecodeHex(hex, "48260");
        QFAIL("a non-hex text was decoded");
    } catch (const Cipher::Error &e) {
        QCOMPARE(QString::fromLatin1(e.what()), QString("Error: not a Hex String"));
    }
}

void TestCipher::trailingNulsDoNotSurvive()
{
    try {
        // The explicit length keeps the final NUL that makes encoding refuse the text.
        CipherEncodeHex(QByteArray("ab\0", 3), "48260");
        QFAIL("a text ending in NUL was encoded");
    } catch (const Cipher::Error &e) {
        QCOMPARE(QString::fromLatin1(e.what()), QString("Error: the last char is NULL char."));
    }
    // NULs inside the text survive; NULs at the end of a deciphered block do not.
    const QByteArray inner("a\0b", 3);
    QCOMPARE(CipherDecodeHex(CipherEncodeHex(inner, "48260"), "48260"), inner);
    // Filling adds NULs that decoding takes away again.
    QCOMPARE(CipherEncodeBytes("pw", "48260").size(), 8);
    QCOMPARE(CipherDecodeBytes(CipherEncodeBytes("pw", "48260"), "48260"), QByteArray("pw"));
}

QTEST_GUILESS_MAIN(TestCipher)
#include "tst_cipher.moc"
