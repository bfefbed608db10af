// condition forms
IF_OK($$) | if
LOOP_WHILE($$) | while
FOR_RANGE(init, $$, step) | for
