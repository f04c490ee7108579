#pragma once
// Runs a piece of a test in a child process whose address space may grow by
// a bounded amount: a reader or a call that should stay bounded but does not
// fails there, instead of taking the machine's memory.
//
//   const QStringList failures = inChildWithAddressLimit(qint64(1) << 30, [&] {
//       QStringList f;
//       if (!bounded()) f << "unbounded";
//       return f;
//   });
//   EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();

#include <QStringList>

#include <functional>

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// The process's address space now, in bytes.
qint64 addressSpaceBytes();

// Runs `body` in a child process whose address space may grow by `room`
// bytes at most (not under AddressSanitizer, whose shadow memory needs far
// more); the failures the body reports come back one a line, and a child
// that ends otherwise than by returning adds one.
QStringList inChildWithAddressLimit(qint64 room, const std::function<QStringList()>& body);
