// Multicast callbacks kept by the broadcast bus and the request registry, one delegate per
// receiver. Callers copy a delegate out of their table and invoke the copy, so the table may
// change (or the receiver leave) while the copy runs.
//
// Header templates: each library compiles its own instances.
#pragma once

#include <atomic>
#include <utility>

namespace KWDelegate {

// Placeholder for a locking policy; the delegates themselves take no lock.
template <typename T>
class ThreadingModel {};

// Who deletes the object a member callback is bound to.
enum CALLBACK_OWNERSHIP {
  CALLBACK_OWNED = 1,      // the last copy of the callback deletes the object
  CALLBACK_NOT_OWNED = 2,  // the object's lifetime is its own business
};

namespace local {

template <typename Sig>
class ICallback;

template <typename R, typename... Args>
class ICallback<R(Args...)> {
 public:
  virtual ~ICallback() = default;
  virtual R invoke(Args... args) = 0;
  virtual bool equals(const ICallback& other) const = 0;
  // A new heap copy; the caller owns it.
  virtual ICallback* clone() const = 0;
};

template <typename T, typename Sig>
class MemberCallback;

// One object bound to one of its member functions. Copies made by clone share a holder that
// counts them; a virtual member runs the override of the object's most derived class.
template <typename T, typename R, typename... Args>
class MemberCallback<T, R(Args...)> : public ICallback<R(Args...)> {
 public:
  using Member = R (T::*)(Args...);

  MemberCallback(T* object, Member member, int ownership = CALLBACK_NOT_OWNED)
      : m_holder(new Holder{object, ownership, {1}}), m_member(member) {}
  MemberCallback(const MemberCallback&) = delete;
  MemberCallback& operator=(const MemberCallback&) = delete;

  ~MemberCallback() override {
    // Copies may be destroyed on the delivering thread while the table clones under its
    // lock, so the count is atomic.
    if (m_holder->count.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    if (m_holder->ownership == CALLBACK_OWNED && m_holder->object) delete m_holder->object;
    delete m_holder;
  }

  R invoke(Args... args) override { return (m_holder->object->*m_member)(std::forward<Args>(args)...); }

  bool equals(const ICallback<R(Args...)>& other) const override {
    const auto* that = dynamic_cast<const MemberCallback*>(&other);
    return that && that->m_holder->object == m_holder->object && that->m_member == m_member;
  }

  ICallback<R(Args...)>* clone() const override { return new MemberCallback(m_holder, m_member); }

  T* object() const { return m_holder->object; }

 private:
  struct Holder {
    T* object;
    int ownership;
    std::atomic<int> count;
  };

  MemberCallback(Holder* shared, Member member) : m_holder(shared), m_member(member) {
    m_holder->count.fetch_add(1, std::memory_order_relaxed);
  }

  Holder* m_holder;
  Member m_member;
};

}  // namespace local

template <typename Sig, typename Extra = void>
class delegate;

// A list of callbacks, the last added at its head. invoke calls them all, the first added
// first, and returns the result of the head, the one added last.
template <typename R, typename... Args, typename Extra>
class delegate<R(Args...), Extra> : public local::ICallback<R(Args...)>, public ThreadingModel<Extra> {
 public:
  using Callback = local::ICallback<R(Args...)>;

  delegate() = default;
  // Takes ownership of the callback.
  explicit delegate(Callback* callback) { add(callback); }
  delegate(const delegate& other) : m_head(other.cloneList()) {}
  delegate(delegate&& other) noexcept : m_head(std::exchange(other.m_head, nullptr)) {}

  delegate& operator=(const delegate& other) {
    // Clone before freeing our own list, so that assigning a delegate to itself keeps it.
    Node* copy = other.cloneList();
    freeList();
    m_head = copy;
    return *this;
  }
  delegate& operator=(delegate&& other) noexcept {
    if (this != &other) {
      freeList();
      m_head = std::exchange(other.m_head, nullptr);
    }
    return *this;
  }

  ~delegate() override { freeList(); }

  // Takes ownership of the callback and puts it at the head.
  void add(Callback* callback) {
    if (callback) m_head = new Node{callback, m_head};
  }

  bool empty() const { return m_head == nullptr; }

  // An empty delegate calls nothing and returns R{} (false for the bool signatures).
  R invoke(Args... args) override {
    if (!m_head) return R{};
    if (m_head->next) invokeRest(m_head->next, args...);
    // The head runs last, so it takes this call's own copy of the arguments: one copy per
    // callback, not one more for the delegate.
    return m_head->callback->invoke(std::forward<Args>(args)...);
  }

  bool equals(const Callback& other) const override {
    const auto* that = dynamic_cast<const delegate*>(&other);
    if (!that) return false;
    const Node* a = m_head;
    const Node* b = that->m_head;
    for (; a && b; a = a->next, b = b->next) {
      if (!a->callback->equals(*b->callback)) return false;
    }
    return a == nullptr && b == nullptr;
  }

  Callback* clone() const override { return new delegate(*this); }

 private:
  struct Node {
    Callback* callback;
    Node* next;
  };

  // The rest of the list first, the node's own callback last: the tail (first added) runs
  // first. Each callback gets its own copy of the arguments; the results are dropped.
  static void invokeRest(Node* node, Args&... args) {
    if (node->next) invokeRest(node->next, args...);
    node->callback->invoke(args...);
  }

  Node* cloneList() const {
    // Pushing clones while walking from the head reverses the order; reverse once more.
    Node* reversed = nullptr;
    for (const Node* n = m_head; n; n = n->next) reversed = new Node{n->callback->clone(), reversed};
    Node* ordered = nullptr;
    while (reversed) {
      Node* next = reversed->next;
      reversed->next = ordered;
      ordered = reversed;
      reversed = next;
    }
    return ordered;
  }

  void freeList() {
    while (m_head) {
      Node* next = m_head->next;
      delete m_head->callback;
      delete m_head;
      m_head = next;
    }
  }

  Node* m_head = nullptr;
};

}  // namespace KWDelegate
