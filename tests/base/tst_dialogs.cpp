#include "base/Ttextinputform.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

class TestDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void inputTextControls();
    void inputTextEmptyInitialOpensAtMinimumWidth();
    void inputTextShortTextGets577();
    void inputTextLongTextWidth();
    void inputTextGivenWidth();
    void inputTextMask();
    void inputTextEditEndsWithCancel();
    void inputTextPulledBackOnScreen();
};

void TestDialogs::inputTextControls()
{
    Ttextinputform form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Text Input"));
    QCOMPARE(form.minimumSize(), QSize(375, 166));
    QCOMPARE(form.okbtn->text(), QStringLiteral("&Ok"));
    QVERIFY(form.okbtn->isDefault());
    QCOMPARE(form.cancelbtn->text(), QStringLiteral("&Cancel"));
    QCOMPARE(form.formleft, -1);
    form.Setup("Rename file", "File name:", "a.txt", -1, -1, -1, QChar());
    QCOMPARE(form.windowTitle(), QStringLiteral("Rename file"));
    QCOMPARE(form.promptlabel->text(), QStringLiteral("File name:"));
    QCOMPARE(form.textedit->text(), QStringLiteral("a.txt"));
    const int promptEnd =
        form.promptlabel->x() + QFontMetrics(form.textedit->font()).horizontalAdvance("File name:");
    QCOMPARE(form.textedit->x(), promptEnd + 14);
}

void TestDialogs::inputTextEmptyInitialOpensAtMinimumWidth()
{
    Ttextinputform form;
    form.Setup("Caption", "Prompt:", "", -1, -1, -1, QChar());
    QCOMPARE(form.width(), 375);
}

void TestDialogs::inputTextShortTextGets577()
{
    Ttextinputform form;
    form.Setup("Caption", "Prompt:", "short.txt", -1, -1, -1, QChar());
    QCOMPARE(form.width(), 577);
}

void TestDialogs::inputTextLongTextWidth()
{
    Ttextinputform form;
    const QString text(120, QLatin1Char('W'));
    form.Setup("Caption", "Prompt:", text, -1, -1, -1, QChar());
    const int textWidth = QFontMetrics(form.textedit->font()).horizontalAdvance(text);
    const int screenWidth = form.screen()->geometry().width();
    const int expected = qMax(577, qMin(textWidth, screenWidth - 300) + 250);
    QCOMPARE(form.width(), expected);
    QVERIFY(textWidth + 250 > 577); // the case really is the long one
}

void TestDialogs::inputTextGivenWidth()
{
    Ttextinputform form;
    form.Setup("Caption", "Prompt:", "text", 700, -1, -1, QChar());
    QCOMPARE(form.width(), 700);
    Ttextinputform narrow;
    narrow.Setup("Caption", "Prompt:", "text", 100, -1, -1, QChar());
    QCOMPARE(narrow.width(), 375);
}

void TestDialogs::inputTextMask()
{
    Ttextinputform form;
    form.Setup("Password", "Password:", "", -1, -1, -1, QChar('*'));
    QCOMPARE(form.textedit->echoMode(), QLineEdit::Password);
    Ttextinputform plain;
    plain.Setup("Name", "Name:", "", -1, -1, -1, QChar());
    QCOMPARE(plain.textedit->echoMode(), QLineEdit::Normal);
}

void TestDialogs::inputTextEditEndsWithCancel()
{
    Ttextinputform form;
    form.Setup("Caption", "Prompt:", "", -1, -1, -1, QChar());
    form.resize(800, 200);
    QCOMPARE(form.textedit->x() + form.textedit->width(), form.cancelbtn->x() + form.cancelbtn->width());
}

void TestDialogs::inputTextPulledBackOnScreen()
{
    Ttextinputform form;
    const QRect screen = form.screen()->availableGeometry();
    form.Setup("Caption", "Prompt:", "", -1, screen.right() + 500, 10, QChar());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.frameGeometry().right() <= screen.right());
    form.reject();
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
