CHECK
(x) { if (a) return; }
int g;
