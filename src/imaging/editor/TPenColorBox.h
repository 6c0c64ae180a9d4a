#pragma once

#include <QColor>
#include <QComboBox>

#include <functional>

// A drop-down of colour swatches: the standard colours, a custom colour once one is chosen,
// and "Custom…", which asks for any colour.
class TPenColorBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TPenColorBox(QWidget *parent = nullptr);

    QColor Selected() const;
    // Selects the colour, adding it as a custom swatch when it is not a standard one.
    void SetSelected(const QColor &colour);

    // Asks for a custom colour; an invalid colour means the user cancelled. Tests replace it.
    std::function<QColor(const QColor &current)> ChooseColour;

Q_SIGNALS:
    void ColourChanged(const QColor &colour);

private:
    void addSwatch(int index, const QColor &colour, const QString &name);
    void activatedAt(int index);
    int customIndex() const { return count() - 1; }

    int m_lastIndex = 0;
};
