#include "book/pages/book_pages.h"

#include "book/framework/registry.h"
#include "book/pages/page_1.h"
#include "book/pages/page_10.h"
#include "book/pages/page_11.h"
#include "book/pages/page_12.h"
#include "book/pages/page_13.h"
#include "book/pages/page_14.h"
#include "book/pages/page_15.h"
#include "book/pages/page_16.h"
#include "book/pages/page_17.h"
#include "book/pages/page_18.h"
#include "book/pages/page_19.h"
#include "book/pages/page_2.h"
#include "book/pages/page_20.h"
#include "book/pages/page_3.h"
#include "book/pages/page_4.h"
#include "book/pages/page_5.h"
#include "book/pages/page_6.h"
#include "book/pages/page_7.h"
#include "book/pages/page_8.h"
#include "book/pages/page_9.h"
#include "book/pages/page_about.h"
#include "book/pages/page_lang.h"
#include "book/pages/page_logo.h"
#include "book/pages/page_testsync.h"
#include "book/pages/page_title.h"

namespace book {

// Each page module adds one line here for its page, with its header included at the top
// of this file. A page id without a module is a page that changePage refuses with a
// diagnostic.
void registerBookPages(Registry& r) {
    r.add<PageLang>("lang");
    r.add<PageLogo>("logo");
    r.add<PageTitle>("title");
    r.add<PageAbout>("about");
    r.add<PageTestsync>("testsync");
    r.add<Page1>("1");
    r.add<Page2>("2");
    r.add<Page3>("3");
    r.add<Page4>("4");
    r.add<Page5>("5");
    r.add<Page6>("6");
    r.add<Page7>("7");
    r.add<Page8>("8");
    r.add<Page9>("9");
    r.add<Page10>("10");
    r.add<Page11>("11");
    r.add<Page12>("12");
    r.add<Page13>("13");
    r.add<Page14>("14");
    r.add<Page15>("15");
    r.add<Page16>("16");
    r.add<Page17>("17");
    r.add<Page18>("18");
    r.add<Page19>("19");
    r.add<Page20>("20");
}

}  // namespace book
