// The operator symbols are part of the names, including the first ().
bool operator==(const A& a, const A& b) { return true; }
int A::operator()(int i) { }
