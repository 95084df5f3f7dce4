#pragma once
// The page modules of the book: the factory of each is added to the page registry.
//
//     registerBookPages(*book.registry);   // the book does it as it is made
namespace book {

class Registry;

// Adds the factory of every page module of the book that exists in this build.
void registerBookPages(Registry& r);

}  // namespace book
