#pragma once
// A change notice: whoever keeps something derived from a piece of data listens to the data's notice,
// and the data's owner gives the notice whenever the data may have changed. A listener only takes
// note (it marks what it derived as out of date); it works the data out again when it next needs it.
#include <vector>

namespace dravik {

class TChangeListener {
public:
    // The data listened to may have changed.
    virtual void Changed() = 0;

protected:
    ~TChangeListener() = default;
};

// Listening is not part of the owner's value: a copy of the owner starts without listeners, and an
// owner that is assigned a new value keeps its own listeners and tells them. Listening does not change
// the owner, so it works on a constant notice.
class TChangeNotice {
public:
    TChangeNotice() = default;
    TChangeNotice(const TChangeNotice& /*other*/) {}
    TChangeNotice& operator=(const TChangeNotice& /*other*/) {
        Notify();
        return *this;
    }
    ~TChangeNotice() = default;

    // A listener listens until it stops; it stops before it is destroyed.
    void Listen(TChangeListener& listener) const { listeners_.push_back(&listener); }
    void StopListening(TChangeListener& listener) const { std::erase(listeners_, &listener); }
    void Notify() const {
        for (TChangeListener* listener : listeners_)
            listener->Changed();
    }

private:
    mutable std::vector<TChangeListener*> listeners_;
};

} // namespace dravik
