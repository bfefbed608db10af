HEAD($$) | function
NOTHING() | ;
