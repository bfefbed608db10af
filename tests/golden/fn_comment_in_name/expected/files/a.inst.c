
[FB]
int f /* c */ (void) {
 /* function begin */
[FnB]

}/* function end */
[FE]


[FiE]
