#pragma once

#include <QColor>
#include <QComboBox>

// A drop-down of colour swatches: the standard colours, a custom colour once one is chosen,
// and "Custom…", which asks the prompter for any colour.
class Prompter;

class TPenColorBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TPenColorBox(Prompter &prompter, QWidget *parent = nullptr);

    QColor Selected() const;
    // Selects the colour, adding it as a custom swatch when it is not a standard one.
    void SetSelected(const QColor &colour);

Q_SIGNALS:
    void ColourChanged(const QColor &colour);

private:
    void addSwatch(int index, const QColor &colour, const QString &name);
    void activatedAt(int index);
    int customIndex() const { return count() - 1; }

    Prompter &m_prompter;
    int m_lastIndex = 0;
};
