#pragma once
// The wait pointer over the whole application.

namespace qv::ui {

// Shows or clears the hourglass. Not nested: one false clears it however often true was set.
void setHourglass(bool on);
bool hourglass();

// Shows the hourglass for its scope and then puts back whatever was shown before.
class HourglassGuard {
public:
    HourglassGuard();
    ~HourglassGuard();
    HourglassGuard(const HourglassGuard&) = delete;
    HourglassGuard& operator=(const HourglassGuard&) = delete;

private:
    bool previous_;
};

}  // namespace qv::ui
