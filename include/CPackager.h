// One record passed between modules inside a counted object: the sender fills m_data, hands
// the packager on (by pointer or by object handle), and the receiver narrows it by
// dynamic_cast to the CPackager<T> it expects, reads m_data and releases its reference.
// A packager left at a count of 0 by its creator is deleted by the receiver's Release.
#pragma once

#include "CUnknown.h"

template <class T>
class __attribute__((visibility("default"))) CPackager : public CUnknown {
 public:
  CPackager() : m_data() {}
  explicit CPackager(const T& data) : m_data(data) {}
  ~CPackager() override = default;

  T m_data;
};
