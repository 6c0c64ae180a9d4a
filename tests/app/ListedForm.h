#pragma once

#include "app/TForm1.h"
#include "app/TFormSearch.h"
#include "search/TFolderWatcher.h"
#include "search/TResultsGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QToolButton>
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

// Shows the main window on a folder, active and idle, listing the whole tree by modified time
// (Recurse ticked and the time button turned by clicks, as a user would): what tests of the
// search text need, since creation times cannot be set. Null when the window never became
// active or a search never ended.
inline std::unique_ptr<TForm1> OpenRecursingForm(Prompter &prompter, Platform &platform,
                                                 TIniSettings &settings, const QString &folder)
{
    auto form = std::make_unique<TForm1>(prompter, platform, settings, QStringList{folder});
    form->show();
    QApplication::setActiveWindow(form.get());
    if (!QTest::qWaitForWindowActive(form.get()))
        return nullptr;
    auto idle = [&form] {
        return QTest::qWaitFor([&form] { return form->search->notify1()->isStarted() && !form->searching; },
                               10000);
    };
    // The first search runs once the window has been shown; the watcher starts at its end.
    if (!idle())
        return nullptr;
    if (!form->recursecb->isChecked()) {
        QTest::mouseClick(form->recursecb, Qt::LeftButton);
        if (!idle())
            return nullptr;
    }
    if (form->sortbycreationtime) {
        QTest::mouseClick(form->timebtn, Qt::LeftButton);
        if (!idle())
            return nullptr;
    }
    return form;
}
