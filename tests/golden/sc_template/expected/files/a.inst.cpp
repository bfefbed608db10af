
// Both the template and V<int> get [CB], each right after its brace.
[FB]
template <class T> class V {
 [CB] [CE]
 };
class V<int> {
[CB] [CE]
 };

[FiE]
