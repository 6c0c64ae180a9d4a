#pragma once

#include "app/TForm1.h"
#include "search/TResultsGrid.h"

#include <QApplication>
#include <QTest>

#include <memory>

// Shows the main window on a folder and waits until its first search has listed something;
// null when the window never became active or nothing was listed.
inline std::unique_ptr<TForm1> OpenListedForm(Prompter &prompter, Platform &platform, TIniSettings &settings,
                                              const QString &folder)
{
    auto form = std::make_unique<TForm1>(prompter, platform, settings, QStringList{folder});
    form->show();
    QApplication::setActiveWindow(form.get());
    if (!QTest::qWaitForWindowActive(form.get()))
        return nullptr;
    if (!QTest::qWaitFor([&] { return !form->searching && form->grid->model()->rowCount() > 0; }, 10000))
        return nullptr;
    return form;
}
