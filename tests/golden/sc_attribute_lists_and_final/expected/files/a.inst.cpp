
// The four types with bodies get [CB] and [CE]; the declared S gets neither.
[FB]
struct [[nodiscard]] R {
[CB] int m() {
 /* function begin */
[FnB]
 {
 [FR]
 return 3;
 } }/* function end */
 [FE]
  [CE]
 };
class [[deprecated("old")]] Q : public R {
[CB] [CE]
 };
struct Z final : R {
[CB] [CE]
 };
class V final {
[CB] [CE]
 };
struct S final;

[FiE]
