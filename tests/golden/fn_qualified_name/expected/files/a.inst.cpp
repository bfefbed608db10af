
[FB]
int ns::C::m(int) {
 /* function begin */
[FnB]

}/* function end */
[FE]


[FiE]
