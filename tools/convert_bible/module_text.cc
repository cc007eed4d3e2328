// Walks a text module's versification in order and keeps the canonical books' verses.
#include "module_text.h"

#include <swmgr.h>
#include <swmodule.h>
#include <versekey.h>

#include <memory>
#include <stdexcept>

#include "book_table.h"

namespace cv::tools {

// Steps a module from its first key to its last and files each raw verse by book, chapter and
// verse number. The module must supply a verse key, since the numbers are read from it at every
// step. Introductions are switched off, and positions with chapter or verse below 1 are passed
// over as well.
ModuleText::Books ModuleText::read(sword::SWMgr& library, const std::string& moduleName) {
  sword::SWModule* module = library.getModule(moduleName.c_str());
  if (!module) throw std::runtime_error("module " + moduleName + " is not installed");

  std::unique_ptr<sword::SWKey> key(module->createKey());
  auto* vk = dynamic_cast<sword::VerseKey*>(key.get());
  if (!vk) throw std::runtime_error("module " + moduleName + " is not a Bible text");
  vk->setIntros(false);
  vk->setAutoNormalize(true);
  module->setKey(*vk);

  Books books;
  for (module->setPosition(sword::TOP); !module->popError(); module->increment()) {
    const auto* at = dynamic_cast<const sword::VerseKey*>(module->getKey());
    if (!at || at->getChapter() < 1 || at->getVerse() < 1) continue;
    const BookInfo* book = BookTable::byOsis(at->getOSISBookName());
    if (!book) continue;  // books outside the 66 (the deuterocanon of some editions)
    auto& verses = books[book->number][at->getChapter()];
    const auto index = static_cast<std::size_t>(at->getVerse() - 1);
    // Growing to the verse's own index leaves empty strings for numbers not met: verse 5 arriving
    // after verse 3 makes five elements, with index 3 blank.
    if (verses.size() <= index) verses.resize(index + 1);
    verses[index] = module->getRawEntry();
  }
  if (books.empty()) throw std::runtime_error("module " + moduleName + " has no verses");
  return books;
}

}  // namespace cv::tools
