#pragma once
// Application resume (Android): carried music becomes page-bound and the current page
// is built again.
#include "engine/include/engine/events.h"
#include "engine/include/engine/scope.h"

namespace book {

class Book;

class Settings {
public:
    explicit Settings(Book& b);
    ~Settings();
    void start();  // installs the resume handler (Android)
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    void onResume();  // what the handler does
    bool installed() const { return listener_ != 0; }

private:
    Book& book_;
    engine::ListenerId listener_ = 0;
    engine::Scope scope_;  // the resume handler goes with it
};

}  // namespace book
