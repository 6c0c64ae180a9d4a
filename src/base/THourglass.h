#pragma once

// A nestable busy cursor: every On needs an Off; the normal cursor returns with the last Off.
class THourglass
{
public:
    THourglass() = default;
    ~THourglass();
    THourglass(const THourglass &) = delete;
    THourglass &operator=(const THourglass &) = delete;

    void On();
    void Off();
    void ForceOff();

    int Count = 0;

    // The program's one instance.
    static THourglass &instance();
};

// Keeps the busy cursor up for one scope, also when the scope ends with an exception.
class HourglassScope
{
public:
    explicit HourglassScope(THourglass &hourglass = THourglass::instance()) : m_hourglass(hourglass)
    {
        m_hourglass.On();
    }
    ~HourglassScope() { m_hourglass.Off(); }
    HourglassScope(const HourglassScope &) = delete;
    HourglassScope &operator=(const HourglassScope &) = delete;

private:
    THourglass &m_hourglass;
};
