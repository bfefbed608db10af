
[FB]
HEAD(f) HEAD(g) {
/* function begin */
[FnB]

}/* function end */
[FE]


[FiE]
