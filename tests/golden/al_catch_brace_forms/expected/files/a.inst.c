
[FB]
void f()
BLOCK_BEGIN
/* function begin */
[FnB]

    try { g(); }
    ON_ERROR(Error, e) {
    	[EX2]
        h();
    }
    ON_ERROR_BLOCK(...)
    	[EX3]
    }
    NOTHING() 
BLOCK_END/* function end */
[FE]


[FiE]
