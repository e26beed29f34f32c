-- Rows every ERP has, demo or not: the configuration row and the translations of raw database
-- errors into the operator's language (ornix.pkg_erro.mensagem_erro picks the first pattern, by
-- id, found in the raw message; Oracle, PostgreSQL and SQLite wordings side by side).
INSERT INTO ornix.config_ornix (id_config, codigo_empresa_padrao, utiliza_rendimento,
                                utiliza_controle_producao, versao_banco)
VALUES (1, 1, 0, 0, '1');

INSERT INTO ornix.mensagem_erro (id_mensagem_erro, padrao, mensagem) VALUES
    (10, 'ORA-00001', 'Registro já cadastrado: a chave informada já existe.'),
    (11, 'duplicate key value', 'Registro já cadastrado: a chave informada já existe.'),
    (12, 'UNIQUE constraint failed', 'Registro já cadastrado: a chave informada já existe.'),
    (20, 'ORA-01400', 'Campo obrigatório não informado.'),
    (21, 'violates not-null constraint', 'Campo obrigatório não informado.'),
    (22, 'NOT NULL constraint failed', 'Campo obrigatório não informado.'),
    (30, 'ORA-02291', 'Registro relacionado não encontrado.'),
    (31, 'violates foreign key constraint', 'Registro relacionado não encontrado.'),
    (32, 'FOREIGN KEY constraint failed', 'Registro relacionado não encontrado.'),
    (40, 'ORA-01722', 'Número inválido.'),
    (41, 'invalid input syntax for type numeric', 'Número inválido.'),
    (50, 'ORA-01843', 'Data inválida.'),
    (51, 'date/time field value out of range', 'Data inválida.'),
    (52, 'invalid input syntax for type timestamp', 'Data inválida.'),
    (60, 'ORA-03113', 'Conexão com o banco de dados perdida. Entre novamente no sistema.'),
    (61, 'server closed the connection', 'Conexão com o banco de dados perdida. Entre novamente no sistema.'),
    (62, 'no connection to the server', 'Conexão com o banco de dados perdida. Entre novamente no sistema.'),
    (70, 'ORA-00060', 'Registro bloqueado por outro usuário. Tente novamente.'),
    (71, 'deadlock detected', 'Registro bloqueado por outro usuário. Tente novamente.'),
    (72, 'database is locked', 'Registro bloqueado por outro usuário. Tente novamente.'),
    (80, 'ORA-01031', 'Usuário sem permissão para esta operação.'),
    (81, 'permission denied', 'Usuário sem permissão para esta operação.');
