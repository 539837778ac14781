/*
 * Checks WrapReportText against a table of inputs, each with a text, a line width, a line limit
 * and the expected result, with lines joined by CR LF. The rows expect a Chinese character to take
 * two columns. English breaks after a space or a hyphen, and a word longer than the line is cut at
 * the width. Text past the line limit is dropped.
 */
#include "data/TextRules.h"

#include <QtTest>

class TestTextRules : public QObject
{
    Q_OBJECT
private slots:
    void wrapReportTextBreaksWhereAReaderExpects_data();
    void wrapReportTextBreaksWhereAReaderExpects();
};

void TestTextRules::wrapReportTextBreaksWhereAReaderExpects_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fits") << "abcd" << 4 << 2 << "abcd";
    // Ten characters at width 4 would make abcd, efgh and ij. With maxLines 2 the third line is
    // dropped rather than squeezed in.
    QTest::newRow("ten bytes, two lines, rest dropped") << "abcdefghij" << 4 << 2 << "abcd\r\nefgh";
    QTest::newRow("remainder appended") << "abcdefgh" << 4 << 3 << "abcd\r\nefgh";
    // abc fills three of the four columns, and 中 needs two, so it would end in column five. It
    // moves to the next line and the first line is left one column short.
    QTest::newRow("wide char on the edge moves down") << "abc中文" << 4 << 3 << "abc\r\n中文";
    QTest::newRow("wide char ending on the edge stays") << "ab中文字" << 4 << 3 << "ab中\r\n文字";
    QTest::newRow("all wide") << "维修工单号" << 4 << 2 << "维修\r\n工单";
    QTest::newRow("English breaks between words")
        << "belt torn at the splice, replaced" << 20 << 3 << "belt torn at the\r\nsplice, replaced";
    QTest::newRow("a hyphen may end a line")
        << "wear-resistant liner" << 9 << 3 << "wear-\r\nresistant\r\nliner";
    QTest::newRow("a word longer than the line is cut")
        << "see guardrailassembly now" << 8 << 4 << "see\r\nguardrai\r\nlassembl\r\ny now";
    QTest::newRow("Chinese breaks between characters")
        << "更换输送带接头" << 6 << 3 << "更换输\r\n送带接\r\n头";
    QTest::newRow("mixed keeps English words whole")
        << "更换 conveyor 皮带" << 12 << 3 << "更换\r\nconveyor 皮\r\n带";
    QTest::newRow("the line limit cuts the text")
        << "preventive maintenance of the main pump" << 12 << 2 << "preventive\r\nmaintenance";
    QTest::newRow("line feeds of a memo end lines")
        << "first\nsecond line" << 20 << 3 << "first\r\nsecond line";
}

void TestTextRules::wrapReportTextBreaksWhereAReaderExpects()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(int, maxLines);
    QFETCH(QString, expected);
    QCOMPARE(WrapReportText(text, width, maxLines), expected);
}

QTEST_MAIN(TestTextRules)
#include "tst_textrules.moc"
