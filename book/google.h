#pragma once
// Web analytics at start-up: two calls of the analytics service, each with an application
// name and a tracking identifier. The book has no network access and sends nothing: each
// call records one diagnostic line. No module loads it; it is there for the build that
// would report.
//
//     book::Google(book).start();   // "analytics: init Orbelune UA-0000000-1 (not sent)" ...
#include <array>
#include <string>

namespace book {

class Book;

struct AnalyticsCall {
    std::string appName{};
    std::string trackingId{};
};

class Google {
public:
    explicit Google(Book& book) : book_(book) {}

    // The two calls, in the order start makes them.
    static const std::array<AnalyticsCall, 2>& calls();
    // One call of the service: a diagnostic line; nothing leaves the device.
    void init(const AnalyticsCall& call);
    // Both calls, in order.
    void start();

private:
    Book& book_;
};

}  // namespace book
