IF_OK($$) | if
NOTHING() | ;
