#include "ostrel/platform/LazyLibrary.h"

#include <dlfcn.h>

#include <string>
#include <vector>

namespace ostrel::platform {

LazySymbol::LazySymbol(LazyLibrary& library, const char* name) : library_(library), name_(name) {
  // Static initialisation runs on one thread, before anything can load the library.
  next_ = library.symbols_;
  library.symbols_ = this;
}

void* LazySymbol::load() const {
  library_.load();
  return address_.load(std::memory_order_acquire);
}

void LazyLibrary::load() {
  std::lock_guard lock(mutex_);
  if (loaded_) return;
  const std::string failure = std::string(soname_) + " cannot be loaded: ";
  void* handle = ::dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = ::dlerror();
    throw LibraryError(failure + (reason != nullptr ? reason : "the loader gave no reason"));
  }
  // Every function is resolved before any is published, so a library that lacks one is not
  // used at all.
  std::vector<void*> addresses;
  for (const LazySymbol* symbol = symbols_; symbol != nullptr; symbol = symbol->next_) {
    void* address = ::dlsym(handle, symbol->name_);
    if (address == nullptr) {
      const std::string reason = failure + "it has no function " + symbol->name_;
      ::dlclose(handle);
      throw LibraryError(reason);
    }
    addresses.push_back(address);
  }
  auto next = addresses.begin();
  for (LazySymbol* symbol = symbols_; symbol != nullptr; symbol = symbol->next_)
    symbol->address_.store(*next++, std::memory_order_release);
  loaded_ = true;
}

}  // namespace ostrel::platform
