-- A fixed workload for the SQLite shell: its output must not depend on
-- whether the shell was instrumented.
.headers on
.mode list
CREATE TABLE dept(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, budget REAL);
CREATE TABLE emp(id INTEGER PRIMARY KEY, name TEXT, dept INTEGER REFERENCES dept(id), salary INTEGER, boss INTEGER, info TEXT);
INSERT INTO dept(name, budget) VALUES ('research', 1e6), ('sales', 5e5), ('support', 2.5e5), ('empty', 0);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)
INSERT INTO emp(name, dept, salary, boss, info)
  SELECT 'e' || i, 1 + i % 3, 1000 + (i * 7919) % 5000, CASE WHEN i > 1 THEN i / 2 END,
         json_object('i', i, 'tags', json_array('t' || (i % 5), 't' || (i % 7)))
  FROM n;
CREATE INDEX emp_dept ON emp(dept, salary);
CREATE INDEX emp_boss ON emp(boss);
SELECT d.name, count(e.id), sum(e.salary), min(e.salary), max(e.salary), round(avg(e.salary), 2)
  FROM dept d LEFT JOIN emp e ON e.dept = d.id GROUP BY d.name ORDER BY d.name;
SELECT name, salary, rank() OVER (PARTITION BY dept ORDER BY salary DESC, id) AS r,
       sum(salary) OVER (PARTITION BY dept ORDER BY id ROWS BETWEEN 2 PRECEDING AND CURRENT ROW) AS running
  FROM emp WHERE id % 97 = 0 ORDER BY dept, r;
WITH RECURSIVE chain(id, depth) AS (SELECT 1777, 0 UNION ALL SELECT e.boss, depth + 1 FROM emp e JOIN chain c ON e.id = c.id WHERE e.boss IS NOT NULL)
SELECT group_concat(id, '>'), max(depth) FROM chain;
SELECT json_extract(info, '$.tags[1]') AS tag, count(*) FROM emp GROUP BY tag ORDER BY tag;
SELECT value, count(*) FROM emp, json_each(emp.info, '$.tags') WHERE emp.id < 50 GROUP BY value ORDER BY value;
SELECT json_group_array(name) FROM (SELECT name FROM emp WHERE salary > 5900 ORDER BY id LIMIT 5);
UPDATE emp SET salary = salary * 2 WHERE dept = 3 AND salary < 1500;
DELETE FROM emp WHERE id % 11 = 0;
SELECT count(*), sum(salary) FROM emp;
SELECT a.name, b.name FROM emp a JOIN emp b ON a.boss = b.id WHERE a.id IN (3, 64, 999, 1500) ORDER BY a.id;
SELECT dept, salary / 1000 AS band, count(*) FROM emp GROUP BY 1, 2 HAVING count(*) > 100 ORDER BY 1, 2;
CREATE VIRTUAL TABLE docs USING fts4(body);
INSERT INTO docs(body) VALUES ('the quick brown fox'), ('jumps over the lazy dog'), ('a quick test of fts');
SELECT rowid, body FROM docs WHERE docs MATCH 'quick' ORDER BY rowid;
SELECT printf('%08.3f|%-6s|%x', 3.14159, 'ab', 255), upper('mixed Case'), substr('abcdef', 2, 3),
       replace('aaa', 'a', 'bc'), instr('hello', 'll'), hex(zeroblob(3)), length(CAST(x'00ff' AS BLOB));
SELECT CASE WHEN typeof(1.5) = 'real' THEN 'ok' ELSE 'bad' END, coalesce(NULL, NULL, 7), nullif(3, 3), iif(1 < 2, 'y', 'n');
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)
INSERT INTO emp(name, dept, salary) SELECT 'x' || i, 1 + i % 4, i FROM n;
ROLLBACK;
SELECT count(*) FROM emp;
PRAGMA integrity_check;
