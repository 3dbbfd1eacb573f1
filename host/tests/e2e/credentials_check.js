const host = window.__VELTRA_HOST__;
const outcome = async (cmd, args) => {
  try {
    return { resolved: await host.invoke(cmd, args) };
  } catch (error) {
    return { rejected: String(error && error.message) };
  }
};
// A key of its own: the client keeps its session record under "veltra-auth-storage".
const key = 'veltra-e2e-credential';
return {
  set: await outcome('plugin:credentials|set', { key, value: '__SECRET__' }),
  get: await outcome('plugin:credentials|get', { key }),
  delete: await outcome('plugin:credentials|delete', { key }),
  afterDelete: await outcome('plugin:credentials|get', { key }),
  emptyKey: await outcome('plugin:credentials|get', { key: '' }),
};
