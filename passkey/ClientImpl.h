// What a Client owns: the loader and the binding made through it.
#pragma once

#include "passkey/ApiBinding.h"
#include "passkey/ModuleLoader.h"

namespace quokka::webauthn::detail {

struct ClientImpl {
  SystemModuleLoader loader;
  ApiBinding binding;

  ClientImpl() { binding.loader = &loader; }
  ClientImpl(const ClientImpl&) = delete;
  ClientImpl& operator=(const ClientImpl&) = delete;
};

}  // namespace quokka::webauthn::detail
