HEAD($$) | function
