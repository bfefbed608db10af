
[FB]
METHOD(void, run) {
    super(1);
    
/* function begin */
[FnB]
    x();
}/* function end */
[FE]


[FiE]
