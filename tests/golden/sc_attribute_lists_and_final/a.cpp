// Attributes and final leave a head intact; `struct S final;` has no body.
struct [[nodiscard]] R { int m() { return 3; } };
class [[deprecated("old")]] Q : public R { };
struct Z final : R { };
class V final { };
struct S final;
