SELECT($$) | switch
WHEN_LABEL($$) | case
DEFINE_FN(type, $$) | function
