
[FB]
f() {
 /* function begin */
[FnB]

lab: x;
}/* function end */
[FE]


[FiE]
