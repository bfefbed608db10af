/* no code */

[FiE]
