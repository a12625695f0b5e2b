// Logs in through tedious with or without encryption, runs one query and prints
// {"rows": N} or {"error": CODE} as JSON.
// Usage: node tedious_login.js PORT PASSWORD ENCRYPT(true|false) SQL
'use strict';
const { Connection, Request } = require('tedious');

const [port, password, encrypt, sql] = process.argv.slice(2);

const connection = new Connection({
  server: '127.0.0.1',
  authentication: { type: 'default', options: { userName: 'zarevazura', password } },
  options: {
    port: Number(port), database: 'zarevazura', encrypt: encrypt === 'true',
    trustServerCertificate: true, serverName: 'localhost', connectTimeout: 15000, requestTimeout: 30000,
  },
});
connection.on('connect', (err) => {
  if (err) {
    console.log(JSON.stringify({ error: err.code }));
    return;
  }
  let rows = 0;
  const request = new Request(sql, (failed) => {
    console.log(JSON.stringify(failed ? { error: failed.code } : { rows }));
    connection.close();
  });
  request.on('row', () => { rows += 1; });
  connection.execSql(request);
});
connection.connect();
