
// The directives stay in place and [CB] waits for the real brace.
[FB]
struct __attribute__((
#pragma pack()
 packed)) S {
[CB] [CE]
 };
struct [[
#pragma pack()
 deprecated]] T {
[CB] [CE]
 };

[FiE]
