// The head ends with the file, before any brace or semicolon.
class A : public B
