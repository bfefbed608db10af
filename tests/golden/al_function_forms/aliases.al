FUNCTION_HEAD(type, $$, args) | function{
DEFINE_FN(type, $$) | function
