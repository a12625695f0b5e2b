// Runs the notifier's queries through tedious and prints what came back as JSON.
// Usage: node tedious_client.js PORT PASSWORD UPDATES_SQL VIRUS_SQL
'use strict';
const { Connection, Request } = require('tedious');

const [port, password, updatesSql, virusSql] = process.argv.slice(2);

function connect(pass, appName) {
  return new Promise((resolve, reject) => {
    const connection = new Connection({
      server: '127.0.0.1',
      authentication: { type: 'default', options: { userName: 'zarevazura', password: pass } },
      options: {
        port: Number(port), database: 'zarevazura', encrypt: false, appName,
        connectTimeout: 15000, requestTimeout: 30000, cancelTimeout: 5000,
      },
    });
    connection.on('connect', (err) => (err ? reject(err) : resolve(connection)));
    connection.connect();
  });
}

// Rows as arrays of strings in column order.
function run(connection, method, sql) {
  return new Promise((resolve, reject) => {
    const rows = [];
    const request = new Request(sql, (err) => (err ? reject(err) : resolve(rows)));
    request.on('row', (columns) => rows.push(columns.map((c) => String(c.value))));
    connection[method](request);
  });
}

function cancelled(connection, sql) {
  return new Promise((resolve) => {
    const request = new Request(sql, (err) => resolve(err ? err.code : 'not cancelled'));
    connection.execSql(request);
    setTimeout(() => connection.cancel(), 200);
  });
}

async function main() {
  const out = {};
  const connection = await connect(password);
  out.batch = await run(connection, 'execSqlBatch', updatesSql);
  out.execSql = await run(connection, 'execSql', virusSql);
  out.missing = await run(connection, 'execSql', 'SELECT * FROM nosuchtable').catch((e) => e.number);
  connection.close();

  const slow = await connect(password, 'fault:delay-ms=60000,fault-on=virus');
  out.cancel = await cancelled(slow, virusSql);
  out.afterCancel = await run(slow, 'execSql', updatesSql);
  slow.close();

  out.wrongPassword = await connect('wrong').then(() => 'accepted', (e) => e.code);
  console.log(JSON.stringify(out));
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
