#pragma once

#include <QDialog>

// A small read-only window with a file's name, place, type, size, times and
// permissions, for desktops without a file manager that shows properties.
class FilePropertiesWindow : public QDialog
{
    Q_OBJECT
public:
    explicit FilePropertiesWindow(const QString &file, QWidget *parent = nullptr);
};
