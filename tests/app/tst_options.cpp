/*
 * Builds the options dialog without showing it and checks its title, captions and default button.
 */
#include "app/Toptionsform.h"

#include <QCheckBox>
#include <QPushButton>
#include <QtTest>

class TestOptions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void optionsDialog();
};

void TestOptions::optionsDialog()
{
    Toptionsform form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Options"));
    QCOMPARE(form.singleclickcb->text(), QStringLiteral("Single-click to open/view"));
    QCOMPARE(form.datacb->text(), QStringLiteral("Enable associated data"));
    QVERIFY(form.okbtn->isDefault());
    // text() keeps the ampersand that marks C as the shortcut letter.
    QCOMPARE(form.cancelbtn->text(), QStringLiteral("&Cancel"));
}

QTEST_MAIN(TestOptions)
#include "tst_options.moc"
