/* only a comment */
// and a line comment

[FiE]
