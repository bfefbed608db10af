METHOD(type, $$) | function
