#pragma once
// A mutex whose locking rules the compiler checks (Clang's -Wthread-safety): data that a
// lock protects is declared PA_GUARDED_BY(lock), a function that must be called with the
// lock held says PA_REQUIRES(lock), and a function that takes it itself PA_EXCLUDES(lock).
// Other compilers see plain std::mutex and std::unique_lock.
#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define PA_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define PA_THREAD_ANNOTATION(x)
#endif

#define PA_CAPABILITY(x) PA_THREAD_ANNOTATION(capability(x))
#define PA_SCOPED_CAPABILITY PA_THREAD_ANNOTATION(scoped_lockable)
#define PA_GUARDED_BY(x) PA_THREAD_ANNOTATION(guarded_by(x))
#define PA_PT_GUARDED_BY(x) PA_THREAD_ANNOTATION(pt_guarded_by(x))
#define PA_REQUIRES(...) PA_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define PA_EXCLUDES(...) PA_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define PA_ACQUIRE(...) PA_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define PA_RELEASE(...) PA_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define PA_TRY_ACQUIRE(...) PA_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define PA_RETURN_CAPABILITY(x) PA_THREAD_ANNOTATION(lock_returned(x))
#define PA_NO_THREAD_SAFETY_ANALYSIS PA_THREAD_ANNOTATION(no_thread_safety_analysis)

namespace pa {

class PA_CAPABILITY("mutex") Mutex {
  public:
    void lock() PA_ACQUIRE() { m_.lock(); }
    void unlock() PA_RELEASE() { m_.unlock(); }
    bool try_lock() PA_TRY_ACQUIRE(true) { return m_.try_lock(); }

  private:
    friend class CondVar;
    std::mutex m_;
};

// A mutex its holder may take again (a caller holding it around several calls that take it too).
// The analysis does not follow the nesting across calls, so a function that takes it must not be
// annotated PA_EXCLUDES.
class PA_CAPABILITY("mutex") RecursiveMutex {
  public:
    void lock() PA_ACQUIRE() { m_.lock(); }
    void unlock() PA_RELEASE() { m_.unlock(); }
    bool try_lock() PA_TRY_ACQUIRE(true) { return m_.try_lock(); }

  private:
    std::recursive_mutex m_;
};

// Holds a RecursiveMutex for its scope.
class PA_SCOPED_CAPABILITY RecursiveMutexLock {
  public:
    explicit RecursiveMutexLock(RecursiveMutex& m) PA_ACQUIRE(m) : m_(m) { m_.lock(); }
    ~RecursiveMutexLock() PA_RELEASE() { m_.unlock(); }
    RecursiveMutexLock(const RecursiveMutexLock&) = delete;
    RecursiveMutexLock& operator=(const RecursiveMutexLock&) = delete;

  private:
    RecursiveMutex& m_;
};

// Holds a Mutex for its scope.
class PA_SCOPED_CAPABILITY MutexLock {
  public:
    explicit MutexLock(Mutex& m) PA_ACQUIRE(m) : lock_(m) {}
    ~MutexLock() PA_RELEASE() = default;
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

  private:
    friend class CondVar;
    std::unique_lock<Mutex> lock_;
};

// A condition variable that waits with a MutexLock held. The analysis cannot see that a predicate
// runs with the lock held: where the condition reads guarded data, loop over Wait(lock) instead.
class CondVar {
  public:
    // Returns after a notification or a spurious wake, with the lock held again.
    void Wait(MutexLock& lock) { cv_.wait(lock.lock_); }
    template <class Predicate>
    void Wait(MutexLock& lock, Predicate pred) {
        cv_.wait(lock.lock_, pred);
    }
    template <class Duration, class Predicate>
    bool WaitFor(MutexLock& lock, Duration d, Predicate pred) {
        return cv_.wait_for(lock.lock_, d, pred);
    }
    void NotifyOne() { cv_.notify_one(); }
    void NotifyAll() { cv_.notify_all(); }

  private:
    std::condition_variable_any cv_;
};

}  // namespace pa
