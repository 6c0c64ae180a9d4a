#include "base/FilePropertiesWindow.h"

#include "base/TextHelpers.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QVBoxLayout>

namespace
{
QString permissionsText(QFile::Permissions p)
{
    QString text;
    text += p & QFile::ReadOwner ? 'r' : '-';
    text += p & QFile::WriteOwner ? 'w' : '-';
    text += p & QFile::ExeOwner ? 'x' : '-';
    text += p & QFile::ReadGroup ? 'r' : '-';
    text += p & QFile::WriteGroup ? 'w' : '-';
    text += p & QFile::ExeGroup ? 'x' : '-';
    text += p & QFile::ReadOther ? 'r' : '-';
    text += p & QFile::WriteOther ? 'w' : '-';
    text += p & QFile::ExeOther ? 'x' : '-';
    return text;
}

QString timeText(const QDateTime &time)
{
    return time.isValid() ? QLocale().toString(time, QLocale::LongFormat) : QStringLiteral("unknown");
}
} // namespace

FilePropertiesWindow::FilePropertiesWindow(const QString &file, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("filepropertieswindow"));
    const QFileInfo info(file);
    setWindowTitle(info.fileName() + QStringLiteral(" Properties"));
    auto *form = new QFormLayout;
    auto addRow = [&](const QString &label, const QString &value) {
        auto *field = new QLabel(value);
        field->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(label, field);
    };
    addRow(QStringLiteral("Name:"), info.fileName());
    addRow(QStringLiteral("Folder:"), info.absolutePath());
    addRow(QStringLiteral("Type:"), QMimeDatabase().mimeTypeForFile(info).comment());
    addRow(QStringLiteral("Size:"), FormatCount(0, double(info.size())) + QStringLiteral(" bytes"));
    addRow(QStringLiteral("Created:"), timeText(info.birthTime()));
    addRow(QStringLiteral("Modified:"), timeText(info.lastModified()));
    addRow(QStringLiteral("Accessed:"), timeText(info.lastRead()));
    addRow(QStringLiteral("Permissions:"), permissionsText(info.permissions()));
    addRow(QStringLiteral("Owner:"), info.owner());
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}
