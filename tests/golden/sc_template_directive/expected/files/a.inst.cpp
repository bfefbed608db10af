
// The list resumes after the directive, and V still gets its [CB].
[FB]
template <class T
#define X 1
> class V {
 [CB] [CE]
 };

[FiE]
