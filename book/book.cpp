#include "book/book.h"

#include "engine/engine.h"
#include "book/pages/registry.h"

#if __has_include("book/framework/device.h")
#include "book/framework/device.h"
#define BOOK_HAS_DEVICE 1
#endif

namespace book {

Book::Book(engine::Engine& e, BookOptions opts) : eng(e), options(opts) {
    registry = makeModule<Registry>(*this);
    registerBookPages(*registry);
}

Book::~Book() = default;

void Book::start() {
    if (started_) return;
    started_ = true;
}

}  // namespace book
